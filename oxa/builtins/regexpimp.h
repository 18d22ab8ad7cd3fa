// A script's RegExp object.
#pragma once

#include "oxa/builtins/regexp.h"
#include "oxa/object.h"

#include <memory>

namespace Oxa {

class RegExpImp final : public ObjectImp {
public:
    RegExpImp(std::shared_ptr<const RegExp> regExp, bool isGlobal);

    // Null for RegExp.prototype too, which has no pattern.
    static RegExpImp* cast(Value value) { return dynamic_cast<RegExpImp*>(value.imp()); }

    const RegExp& regExp() const { return *m_regExp; }
    // The String methods follow a "source" that a script has changed. Null after a SyntaxError.
    std::shared_ptr<const RegExp> regExpFromSource() const;
    bool isGlobal() const;

private:
    std::shared_ptr<const RegExp> m_regExp;
};

} // namespace Oxa
