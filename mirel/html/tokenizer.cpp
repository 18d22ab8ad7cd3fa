/*
 * Counts a tokenizer's running calls, so that one disposed of during a call is deleted only when
 * the outermost returns.
 */
#include "mirel/html/tokenizer.h"

namespace mirel {

void Tokenizer::dispose()
{
    // With no other call running, this scope deletes the tokenizer on return.
    const CallScope scope(*this);
    m_stopped = true;
    disconnect();
    stop();
}

Tokenizer::CallScope::CallScope(Tokenizer& tokenizer)
    : m_tokenizer(tokenizer)
{
    ++m_tokenizer.m_runningCalls;
}

Tokenizer::CallScope::~CallScope()
{
    if (--m_tokenizer.m_runningCalls == 0 && m_tokenizer.m_stopped)
        delete &m_tokenizer;
}

} // namespace mirel
