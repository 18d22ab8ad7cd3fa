/*
 * Keeps track of a form's controls and its checked radio buttons, and encodes, sends and resets
 * the controls. Controls join and leave through registerFormElement() and removeFormElement(),
 * which keep the ordered list, its index and the radio groups in step. submit() dispatches the
 * event, after which send() gathers formData() and hands it to the part. Handlers can change the
 * page during submit() and reset(), so both hold a reference to the form, work on snapshots of the
 * controls and look up the part or document again afterwards.
 */
#include "mirel/html/htmlformelementimpl.h"

#include "dropin/vglobal.h"
#include "mirel/css/csshelper.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/formencoding.h"
#include "mirel/html/htmlinputelementimpl.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_settings.h"
#include "mirel/mirel_view.h"
#include "vylcore/vcharsets.h"

#include <QScopedValueRollback>
#include <QTextCodec>

#include <algorithm>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

using InputType = HTMLInputElementImpl::Type;

// The tag is tested before the cast, which checks nothing itself. Null for any other control, and
// for an INPUT of another type.
HTMLInputElementImpl* asInput(HTMLGenericFormElementImpl* control, InputType type)
{
    auto* input = control->hasTag(TagId::Input) ? static_cast<HTMLInputElementImpl*>(control) : nullptr;
    return input && input->inputType() == type ? input : nullptr;
}

} // namespace

HTMLFormElementImpl::HTMLFormElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Form)
    , m_boundary(defaultFormBoundary)
{
}

HTMLFormElementImpl::~HTMLFormElementImpl()
{
    clearWeakPointers(); // The controls forget their form.
}

void HTMLFormElementImpl::parseAttribute(AttrImpl* attr)
{
    switch (attr->attrId()) {
    case AttrId::EncType:
        return setEnctype(attr->value());
    case AttrId::AcceptCharset:
        m_acceptCharsets = attr->value();
        return;
    case AttrId::AutoComplete:
        // Only "off" turns completion off, so removing the attribute turns it on again.
        m_autoComplete = !attr->value().equalsIgnoringCase("off"_L1);
        return;
    case AttrId::OnSubmit:
        return setEventHandler(EventId::Submit, attr->value());
    case AttrId::OnReset:
        return setEventHandler(EventId::Reset, attr->value());
    default:
        return HTMLElementImpl::parseAttribute(attr);
    }
}

DOMString HTMLFormElementImpl::enctype() const
{
    return m_multipart ? "multipart/form-data" : "application/x-www-form-urlencoded";
}

void HTMLFormElementImpl::setEnctype(const DOMString& type)
{
    // A part of the value is enough, in either case: "form-data" alone selects multipart. Anything
    // else, null included, gives URL encoding.
    m_multipart = type.view().contains("multipart"_L1, Qt::CaseInsensitive)
        || type.view().contains("form-data"_L1, Qt::CaseInsensitive);
}

void HTMLFormElementImpl::registerFormElement(HTMLGenericFormElementImpl* control)
{
    // A control that registers again keeps its first place. The index holds list iterators, which
    // stay valid while other controls come and go, so leaving needs no search of the list. The
    // entry must be there before updateCheckedRadio(), which ignores controls without one.
    if (m_entries.contains(control))
        return;
    m_entries.emplace(control, m_controls.insert(m_controls.end(), control));
    m_listedStale = true;
    updateCheckedRadio(control);
}

void HTMLFormElementImpl::removeFormElement(HTMLGenericFormElementImpl* control)
{
    // An unknown control is ignored. The list node is erased before the index entry, because that
    // entry holds the iterator to it.
    if (const auto entry = m_entries.find(control); entry != m_entries.end()) {
        forgetCheckedRadio(control);
        m_controls.erase(entry->second);
        m_entries.erase(entry);
        m_listedStale = true;
    }
}

const std::vector<HTMLElementImpl*>& HTMLFormElementImpl::listedControls() const
{
    // Rebuilt only when a control has joined, left or changed its type since the last call.
    // Callers get a reference to the member itself, so a later rebuild changes what they see.
    if (std::exchange(m_listedStale, false)) {
        m_listed.clear();
        std::copy_if(m_controls.begin(), m_controls.end(), std::back_inserter(m_listed),
            [](const HTMLGenericFormElementImpl* control) { return control->isEnumeratable(); });
    }
    return m_listed;
}

std::vector<Ref<HTMLGenericFormElementImpl>> HTMLFormElementImpl::controlsSnapshot() const
{
    // The references keep controls alive, and the loop over them intact, when a handler takes some
    // out of the form.
    return { m_controls.begin(), m_controls.end() };
}

void HTMLFormElementImpl::radioClicked(const HTMLInputElementImpl* radio)
{
    const auto group = m_checkedRadios.constFind(radio->name().string());
    if (group == m_checkedRadios.cend())
        return;
    // Each of them leaves the group as it is unchecked.
    std::vector<HTMLInputElementImpl*> others;
    // updateCheckedRadio() lets only checked radio buttons into a group, so the cast below holds.
    for (HTMLGenericFormElementImpl* control : *group) {
        if (control != radio)
            others.push_back(static_cast<HTMLInputElementImpl*>(control));
    }
    for (HTMLInputElementImpl* other : others)
        other->setChecked(false);
}

// Called in the base constructor too, where a control is never a checked radio button.
void HTMLFormElementImpl::updateCheckedRadio(HTMLGenericFormElementImpl* control)
{
    // Leaves the old group first, under the name recorded then, so that a renamed button moves
    // from one group to the other.
    forgetCheckedRadio(control);
    if (!control->isCheckedRadio() || !m_entries.contains(control))
        return;
    // The name is recorded with the control, since forgetCheckedRadio() cannot ask the control,
    // and its name may have changed by then.
    const QString name = control->name().string();
    m_checkedRadios[name].insert(control);
    m_checkedRadioNames.emplace(control, name);
}

// Called from the control's destructor too, so it must not look at the control.
void HTMLFormElementImpl::forgetCheckedRadio(HTMLGenericFormElementImpl* control)
{
    const auto entry = m_checkedRadioNames.find(control);
    if (entry == m_checkedRadioNames.end())
        return;
    // An emptied group goes too, so that no name stays without a button. The record is erased
    // last, as its name is the key used here.
    if (const auto group = m_checkedRadios.find(entry->second); group != m_checkedRadios.end()) {
        group->erase(control);
        if (group->empty())
            m_checkedRadios.erase(group);
    }
    m_checkedRadioNames.erase(entry);
}

MirelPart* HTMLFormElementImpl::shownPart() const
{
    return attached() && document() ? document()->part() : nullptr;
}

// Every name gives a codec, if only Latin-1, so the first one decides.
QTextCodec* HTMLFormElementImpl::acceptedCodec() const
{
    const MirelPart* part = shownPart();
    // Commas count as spaces and empty pieces are skipped, so " utf-8, latin1" gives "utf-8".
    QString name = m_acceptCharsets.string().replace(u',', u' ').section(u' ', 0, 0, QString::SectionSkipEmpty);
    // "UNKNOWN", the initial value, stands for the encoding of the page, or Latin-1 when the form
    // is not shown. An empty list takes the charset of the settings, and the locale's codec if
    // they name none.
    if (name.contains("UNKNOWN"_L1))
        name = part ? part->encoding() : u"ISO 8859-1"_s;
    else if (name.isEmpty() && part && part->settings()->charset() != VCharSet::Any)
        name = VCharsets::name(part->settings()->charset());
    return name.isEmpty() ? QTextCodec::codecForLocale() : VGlobal::charsets()->codecForName(name);
}

QByteArray HTMLFormElementImpl::formData()
{
    const Ref self(this);
    FormDataList list(acceptedCodec(), m_multipart);
    // Encoding one control can show a message box, and others may leave the form or be disabled
    // meanwhile, so each is tested when its turn comes.
    for (const Ref<HTMLGenericFormElementImpl>& control : controlsSnapshot()) {
        if (control->form() == this && !control->disabled())
            control->encoding(list);
    }
    if (!m_multipart)
        return list.urlEncoded();
    // Chosen once all data is there, since the boundary must not occur in it. It is kept for
    // send(), which passes it on with the data.
    m_boundary = list.unusedBoundary();
    return list.multipartEncoded(m_boundary);
}

bool HTMLFormElementImpl::submit()
{
    // A call from the handler only leaves a request, which the outer call carries out when the
    // handler returns. A call during sending changes nothing. Both report true.
    if (m_submission == Submission::InHandler)
        m_submission = Submission::RequestedByHandler;
    if (m_submission != Submission::None)
        return true;
    if (!shownPart() || shownPart()->onlyLocalReferences())
        return false;

    const MirelPart::BusyScope busy(shownPart());
    const Ref self(this); // The handler may remove the form, or any of its controls.
    // Restores None on every way out, so that the form can be submitted again.
    const QScopedValueRollback submission(m_submission, Submission::InHandler);
    // A cancelled event ends the submission, unless the handler called submit() itself.
    if (!dispatchHTMLEvent(EventId::Submit, true, true) && m_submission != Submission::RequestedByHandler)
        return false;
    m_submission = Submission::Sending;
    return send();
}

bool HTMLFormElementImpl::send()
{
    if (!shownPart())
        return false;
    recordCompletions();
    const QByteArray data = formData();
    // Looked up again, because a message box during formData() gives the page time to go away.
    MirelPart* part = shownPart();
    if (!part)
        return false;

    const QString action = mirel::parseURL(getAttribute(AttrId::Action)).string();
    const QString target = getAttribute(AttrId::Target).string();
    // Multipart data is posted whatever METHOD says, as a GET has no body to carry it.
    if (m_multipart || getAttribute(AttrId::Method).equalsIgnoringCase("post"_L1))
        part->submitForm("post", action, data, target, enctype().string(), boundary().string());
    else
        part->submitForm("get", action, data, target);
    return true;
}

void HTMLFormElementImpl::recordCompletions() const
{
    // The document is used without a test, so this may be called only while the form is shown, as
    // send() makes sure.
    for (HTMLGenericFormElementImpl* control : m_controls) {
        const HTMLInputElementImpl* field = asInput(control, InputType::Text);
        if (field && field->autoComplete())
            document()->view()->addFormCompletionItem(field->name().string(), field->value().string());
    }
}

void HTMLFormElementImpl::reset()
{
    // m_inReset keeps a "reset" handler that calls reset() from starting another round.
    if (m_inReset || !shownPart())
        return;
    const MirelPart::BusyScope busy(shownPart());
    const Ref self(this);
    const QScopedValueRollback inReset(m_inReset, true);
    if (!dispatchHTMLEvent(EventId::Reset, true, true))
        return;
    for (const Ref<HTMLGenericFormElementImpl>& control : controlsSnapshot())
        control->reset();
    // Tested again, since the handler has run since the first test.
    if (document())
        document()->updateRendering();
}

} // namespace DOM
