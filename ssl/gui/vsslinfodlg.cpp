/*
 * Shows one of two fixed texts, chosen by the flag, and then deletes the object, which must come
 * from new.
 */
#include "ssl/gui/vsslinfodlg.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/vlocale.h"

void VSSLInfoDlg::exec()
{
    VMessageBox::information(m_parent,
        m_secured ? i18n("The current connection\n is secured with SSL.")
                  : i18n("The current connection\n is not secured with SSL."),
        i18n("SSL Information"));
    delete this;
}
