// The exceptions that the DOM handles throw, and the codes through which the implementation classes report them.
#pragma once

#include <cstdint>

namespace DOM {

// What the exception classes share. They are thrown by value and must not unwind through Qt's event loop.
class CodedException {
public:
    explicit CodedException(uint16_t exceptionCode)
        : code(exceptionCode)
    {
    }

    uint16_t code;
};

class DOMException : public CodedException {
public:
    using CodedException::CodedException;

    enum ExceptionCode {
        INDEX_SIZE_ERR = 1,
        DOMSTRING_SIZE_ERR,
        HIERARCHY_REQUEST_ERR,
        WRONG_DOCUMENT_ERR,
        INVALID_CHARACTER_ERR,
        NO_DATA_ALLOWED_ERR,
        NO_MODIFICATION_ALLOWED_ERR,
        NOT_FOUND_ERR,
        NOT_SUPPORTED_ERR,
        INUSE_ATTRIBUTE_ERR,
        INVALID_STATE_ERR,
        SYNTAX_ERR,
        INVALID_MODIFICATION_ERR,
        NAMESPACE_ERR,
        INVALID_ACCESS_ERR,
    };
};

class CSSException : public CodedException {
public:
    using CodedException::CodedException;

    enum ExceptionCode { SYNTAX_ERR, INVALID_MODIFICATION_ERR };

    static constexpr int codeOffset = 1000;
    // The value by which an implementation class reports this exception in its `exceptioncode`.
    static constexpr int reported(ExceptionCode code) { return codeOffset + code; }
};

class RangeException : public CodedException {
public:
    using CodedException::CodedException;

    enum ExceptionCode { BAD_BOUNDARYPOINTS_ERR = 1, INVALID_NODE_TYPE_ERR };

    static constexpr int codeOffset = 2000;
    static constexpr int lastReportedCode = 2999;
    // The value by which an implementation class reports this exception in its `exceptioncode`.
    static constexpr int reported(ExceptionCode code) { return codeOffset + code; }
};

class EventException : public CodedException {
public:
    using CodedException::CodedException;

    enum ExceptionCode { UNSPECIFIED_EVENT_TYPE_ERR };
};

// Each throws what a reported code stands for in its family of handles, and returns when the code is 0.
void throwDOMException(int exceptioncode);
void throwCSSException(int exceptioncode);
void throwRangeException(int exceptioncode);

} // namespace DOM
