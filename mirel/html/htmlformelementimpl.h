// The FORM element: it knows its controls, and submits and resets them.
#pragma once

#include "mirel/html/htmlelementimpl.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class MirelPart;
class QTextCodec;

namespace DOM {

class HTMLGenericFormElementImpl;
class HTMLInputElementImpl;

class HTMLFormElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLFormElementImpl(DocumentPtr* document);
    ~HTMLFormElementImpl() override;

    void parseAttribute(AttrImpl* attr) override;

    // The controls that are enumeratable, in the order in which they joined: the members of `elements`.
    const std::vector<HTMLElementImpl*>& listedControls() const;
    uint32_t length() const { return uint32_t(listedControls().size()); }
    // Every control that gives this as its form, listed or not, wherever it lies: the parser may put controls outside
    // their form, as in a table.
    const std::unordered_set<const HTMLGenericFormElementImpl*>& associatedControls() const { return m_associated; }

    DOMString enctype() const;
    void setEnctype(const DOMString& type);
    // That of the latest multipart data.
    DOMString boundary() const { return QString::fromLatin1(m_boundary); }
    bool autoComplete() const { return m_autoComplete; }

    // Reading a file can show a message box.
    QByteArray formData();
    // False when the submission was refused or cancelled. A call from the form's own "submit" handler is carried out
    // after the handler, whatever that returns.
    bool submit();
    void reset();
    void restoreState(const QString&) {} // Only the controls have a state.

    // For the controls.
    void registerFormElement(HTMLGenericFormElementImpl* control);
    void removeFormElement(HTMLGenericFormElementImpl* control);
    void controlTypeChanged() { m_listedStale = true; }
    void associate(const HTMLGenericFormElementImpl* control) { m_associated.insert(control); }
    void dissociate(const HTMLGenericFormElementImpl* control) { m_associated.erase(control); }
    // Unchecks the other checked radio buttons of the form that have the same name.
    void radioClicked(const HTMLInputElementImpl* radio);
    void updateCheckedRadio(HTMLGenericFormElementImpl* control);

private:
    enum class Submission : uint8_t { None, InHandler, RequestedByHandler, Sending };

    // Null unless the form is shown.
    MirelPart* shownPart() const;
    std::vector<Ref<HTMLGenericFormElementImpl>> controlsSnapshot() const;
    QTextCodec* acceptedCodec() const;
    void recordCompletions() const;
    void forgetCheckedRadio(HTMLGenericFormElementImpl* control);
    bool send();

    // In the order in which they joined. Controls leave in any order, as many at once when a subtree goes.
    std::list<HTMLGenericFormElementImpl*> m_controls;
    std::unordered_map<const HTMLGenericFormElementImpl*, std::list<HTMLGenericFormElementImpl*>::iterator> m_entries;
    mutable std::vector<HTMLElementImpl*> m_listed;
    std::unordered_set<const HTMLGenericFormElementImpl*> m_associated;
    // The controls that are checked radio buttons, by name: a group, where a null name is an empty one. A control
    // leaves the record when it stops being one, changes its name or leaves the form.
    QHash<QString, std::unordered_set<HTMLGenericFormElementImpl*>> m_checkedRadios;
    std::unordered_map<const HTMLGenericFormElementImpl*, QString> m_checkedRadioNames;
    DOMString m_acceptCharsets = "UNKNOWN";
    QByteArray m_boundary;
    Submission m_submission = Submission::None;
    mutable bool m_listedStale = false;
    bool m_multipart = false;
    bool m_autoComplete = true;
    bool m_inReset = false;
};

} // namespace DOM
