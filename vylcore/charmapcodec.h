// Text codecs for single-byte encodings that Qt lacks, read from the system's POSIX charmap files.
#pragma once

class QString;
class QTextCodec;

// Reads the file at this path, or its ".gz" twin. Null when there is none, or when it describes anything but
// one character for each byte. Qt owns the codec.
QTextCodec* loadCharmapFile(const QString& path);
