/*
 * Builds and destroys the action collection where its type is complete.
 */
#include "dropin/gui/vxmlguiclient.h"

#include "dropin/gui/vaction.h"

VXMLGUIClient::VXMLGUIClient()
    : m_actions(std::make_unique<VActionCollection>())
{
}

VXMLGUIClient::~VXMLGUIClient() = default;
