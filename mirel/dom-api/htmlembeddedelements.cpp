/*
 * Answers the two embedded-content properties that no attribute holds: the areas of a map and the
 * form of an object.
 */
#include "mirel/dom-api/htmlembeddedelements.h"

#include "mirel/html/htmlformelementimpl.h"
#include "mirel/html/htmlmapelementimpl.h"
#include "mirel/html/htmlobjectelements.h"

namespace DOM {

HTMLCollection HTMLMapElement::areas() const
{
    // There is no null check here: the collection is given whatever handle() returns, also for a
    // null map.
    return { handle(), HTMLCollection::Kind::MapAreas };
}

HTMLFormElement HTMLObjectElement::form() const
{
    return isNull() ? nullptr : handle()->form();
}

} // namespace DOM
