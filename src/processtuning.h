// Settings of the C library and the toolkit that make the browser start and load pages with less work.
#pragma once

// Call before the application object is made.
void tuneProcess();
