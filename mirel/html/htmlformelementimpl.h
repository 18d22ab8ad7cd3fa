// The FORM element.
#pragma once

#include "mirel/html/htmlelementimpl.h"

#include <vector>

namespace DOM {

class HTMLFormElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLFormElementImpl(DocumentPtr* document);

    // The controls that are enumeratable, in the order in which they joined: the members of `elements`.
    const std::vector<HTMLElementImpl*>& listedControls() const;
};

} // namespace DOM
