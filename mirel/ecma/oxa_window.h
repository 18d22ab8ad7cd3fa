// The window of a page. It is the prototype of the page's global object, which is what scripts hold as `window`, and
// decides what a script of another origin may do there.
#pragma once

#include "mirel/ecma/oxa_binding.h"
#include "mirel/ecma/oxa_page.h"

#include <memory>

namespace Oxa {

class Window final : public DOMObject {
public:
    explicit Window(std::shared_ptr<ScriptPage> page);

    // The global object and the window of the page that the part shows now.
    static Imp* retrieve(MirelPart* part);
    static Window* retrieveWindow(MirelPart* part);
    // The window of the running script; null outside scripts.
    static Window* retrieveActive();

    ScriptPage& page() const { return *m_page; }
    MirelPart* part() const { return m_page->part(); }

    // Whether the running script has the origin of what the part shows now.
    bool isSafeScript() const;
    // Whether it may touch the variables of this window's own page.
    bool allowsAccess() const override;

    static const Interface members;
    const Interface& interface() const override { return members; }
    bool toBoolean() const override { return part() != nullptr; }
    UString toString() const override { return "object Window"; }

private:
    OxaO tryGet(const Identifier& name) const override;
    void tryPut(const Identifier& name, const OxaO& value) override;
    bool tryHasProperty(const Identifier&, bool) const override { return true; }

    // To other pages' scripts, the window of a cleared page stands for that of the part's current page.
    bool forwards() const;

    std::shared_ptr<ScriptPage> m_page;
};

} // namespace Oxa
