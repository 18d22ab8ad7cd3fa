// Base64 without line breaks, for callers that work with C strings. Results come from malloc(), and are null if it
// fails.
#pragma once

char* base64_encode_string(const char* bytes, unsigned length);
char* base64_encode_line(const char* text);
