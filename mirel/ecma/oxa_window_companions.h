// The window's history, frames and screen objects. They hold only the part, and so describe whatever it shows.
#pragma once

#include "mirel/ecma/oxa_binding.h"
#include "mirel/mirel_part.h"

#include <QPointer>

namespace Oxa {

MirelPart* parentOrSelf(MirelPart* part);
MirelPart* topPart(MirelPart* part);
// 0 without a part, or without a host that keeps a history.
uint32_t historyLength(const MirelPart* part);

// A script object that speaks for a part, and may outlive it.
class PartObject : public DOMObject {
public:
    explicit PartObject(MirelPart* part)
        : m_part(part)
    {
    }

    MirelPart* part() const { return m_part; }

private:
    QPointer<MirelPart> m_part;
};

class History final : public PartObject {
public:
    using PartObject::PartObject;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class FrameArray final : public PartObject {
public:
    using PartObject::PartObject;
    static const Interface members;
    const Interface& interface() const override { return members; }

private:
    OxaO tryGet(const Identifier& name) const override;
};

class Screen final : public PartObject {
public:
    using PartObject::PartObject;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

} // namespace Oxa
