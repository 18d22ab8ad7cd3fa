// The tokenizer of XML documents. It gathers the whole source, builds the tree (or an error page) at its end, and
// then runs the scripts in document order.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/html/scriptrequest.h"
#include "mirel/html/tokenizer.h"

#include <deque>

namespace DOM {
class DocumentPtr;
class ElementImpl;
} // namespace DOM

namespace mirel {

class XMLHandler;

class XMLTokenizer final : public Tokenizer {
public:
    explicit XMLTokenizer(DOM::DocumentPtr* document);
    ~XMLTokenizer() override;

    void begin() override {}
    void write(const QString& text, bool appendData) override;
    void end() override;
    void finish() override;

private:
    void stop() override;

    bool parse(XMLHandler& handler);
    void showErrorPage(const XMLHandler& handler);
    void collectScripts();
    void executeScripts();
    void startScript(DOM::ElementImpl& script);
    void runScript(const QString& code);

    Ref<DOM::DocumentPtr> m_document;
    QString m_source;
    bool m_inputEnded = false;
    std::deque<Ref<DOM::ElementImpl>> m_scripts;
    ScriptRequest m_externalScript { [this] { executeScripts(); } };
};

} // namespace mirel
