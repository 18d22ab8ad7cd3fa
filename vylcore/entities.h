// The named character references of HTML 4.01, and a few more that pages use.
#pragma once

struct Entity {
    const char* name;
    int code;
};

constexpr unsigned int minEntityNameLength = 2;
constexpr unsigned int maxEntityNameLength = 8;

// The entity named by exactly these characters (no "&", no ";", case counts), or null.
// Takes constant time and allocates nothing; the name needs no terminating zero.
const Entity* findEntity(const char* name, unsigned int length);
