// The window's history, frames and screen objects. They hold only the part, and so describe whatever it shows.
#pragma once

#include "mirel/ecma/oxa_binding.h"
#include "mirel/mirel_part.h"

#include <QPointer>

namespace Oxa {

// The HTML part whose window stands for a child part: the part itself, or the one that shows an image part's picture.
// Null for any other kind of part.
MirelPart* windowPartOf(Segmal::ReadOnlyPart* child);
// The window part of the frame of that name, or null.
MirelPart* frameWindowPart(const MirelPart& part, const QString& name);
// The part whose window is this part's parent: the one that hosts it, or the one that hosts its image part.
MirelPart* parentWindowPart(const MirelPart& part);
// The part that the frame of this part's window holds: the image part whose picture it shows, or the part itself.
// Its object name is the window's name.
Segmal::ReadOnlyPart& framePartOf(MirelPart& part);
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
