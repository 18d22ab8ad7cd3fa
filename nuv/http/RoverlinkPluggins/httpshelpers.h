// The free functions of the HTTPS handler.
#pragma once

// Whole header lines without their line end. They come from malloc().
// Null without a user name or a password.
char* _create_basic_auth(const char* header, const char* user, const char* password);
// Empty if an argument is null or the challenge cannot be answered. It is always for a GET of the challenge's domain.
char* _create_digest_auth(const char* header, const char* user, const char* password, const char* challenge);

// Whether the host's name ends with one of the entries, which commas or blanks separate.
bool _revmatch(const char* host, const char* list);

// As in standalone.h, with a flag of their own.
int _vylmain(int argc, char** argv);
void _setup_alarm(unsigned seconds);
void _sigalrm_handler(int signal);
