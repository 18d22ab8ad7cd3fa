// The navigator object, which describes the browser and the plug-ins that the plug-in viewer has listed.
#pragma once

#include "mirel/ecma/oxa_window_companions.h"

namespace Oxa {

class Navigator final : public PartObject {
public:
    using PartObject::PartObject;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

} // namespace Oxa
