#include "mirel/html/htmlinputelementimpl.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/nuv/netaccess.h"
#include "dropin/vlocale.h"
#include "mirel/css/csshelper.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/html/formencoding.h"
#include "mirel/html/htmlformelementimpl.h"
#include "mirel/rendering/renderbutton.h"
#include "mirel/rendering/renderlineedit.h"
#include "mirel/rendering/renderstyle.h"
#include "vylcore/vurl.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

using Type = HTMLInputElementImpl::Type;

template<typename Renderer>
mirel::RenderObject* make(HTMLInputElementImpl* input)
{
    return new Renderer(input);
}

enum class Lines : bool { Many, One };

struct InputKind {
    QLatin1StringView keyword;
    mirel::RenderObject* (*createRenderer)(HTMLInputElementImpl*);
    // A control of one line shows and sends its value without the line breaks that the page gave it.
    Lines lines;
};

// In the order of Type.
constexpr InputKind inputKinds[] = {
    { "text"_L1, make<mirel::RenderLineEdit>, Lines::One },
    { "password"_L1, make<mirel::RenderLineEdit>, Lines::One },
    { "checkbox"_L1, make<mirel::RenderCheckBox>, Lines::Many },
    { "radio"_L1, make<mirel::RenderRadioButton>, Lines::Many },
    { "submit"_L1, make<mirel::RenderSubmitButton>, Lines::One },
    { "reset"_L1, make<mirel::RenderResetButton>, Lines::One },
    { "file"_L1, make<mirel::RenderFileButton>, Lines::Many },
    { "hidden"_L1, nullptr, Lines::Many },
    { "image"_L1, make<mirel::RenderImageButton>, Lines::Many },
    { "button"_L1, make<mirel::RenderPushButton>, Lines::One },
    { "mirel_isindex"_L1, make<mirel::RenderLineEdit>, Lines::One },
};

DOMString withoutLineBreaks(const DOMString& value)
{
    const QString text = value.string();
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return value;
    return QString(text).remove(u'\n').remove(u'\r');
}

Type typeForKeyword(const DOMString& keyword)
{
    for (const InputKind& kind : inputKinds) {
        if (keyword.equalsIgnoringCase(kind.keyword))
            return Type(&kind - inputKinds);
    }
    return Type::Text;
}

void reportFetchFailure(const QString& reason)
{
    VMessageBox::sorry(nullptr, i18n("Error fetching file for submission:\n%1").arg(reason));
}

// Fewer bytes when the file ends sooner, or when a pipe has nothing more for now; nothing when a read fails or the
// file is larger than the memory that can be had, with the reason in `error`, kept apart from errno, which freeing
// the buffer may change.
std::optional<QByteArray> readUpTo(int descriptor, qint64 size, int& error)
{
    QByteArray bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
        return std::nullopt;
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t count = ::read(descriptor, bytes.data() + done, size - done);
        if (count > 0)
            done += count;
        else if (count == 0 || errno == EAGAIN)
            break;
        else if (errno != EINTR) {
            error = errno;
            return std::nullopt;
        }
    }
    bytes.truncate(done);
    return bytes;
}

// Tells the user why a file cannot be read; a directory is passed over in silence.
std::optional<QByteArray> readUpload(const QString& name)
{
    VURL url(name);
    if (name.startsWith(u'/')) { // In a path, "#", "?" and "%" are ordinary characters.
        url = VURL("file:/");
        url.setPath(name);
    }
    struct stat status;
    QString path;
    if (!Nuv::NetAccess::stat(url, status) || !Nuv::NetAccess::download(url, path)) {
        reportFetchFailure(Nuv::NetAccess::lastErrorString());
        return std::nullopt;
    }
    if (S_ISDIR(status.st_mode))
        return std::nullopt;

    // Without O_NONBLOCK, opening a pipe would wait for a writer, and the window with it.
    QFile file;
    std::optional<QByteArray> content;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0 && file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        int error = 0;
        content = readUpTo(file.handle(), file.size(), error);
        if (!content) // Not to be sent as an empty or shortened file.
            reportFetchFailure(QString::fromLocal8Bit(std::strerror(error)));
    } else {
        if (descriptor >= 0)
            ::close(descriptor);
        VMessageBox::error(nullptr, i18n("Cannot open downloaded file.\nSubmit a bug report."));
    }
    Nuv::NetAccess::removeTempFile(path);
    return content;
}

} // namespace

HTMLInputElementImpl::HTMLInputElementImpl(DocumentPtr* document, HTMLFormElementImpl* form)
    : HTMLInputElementImpl(document, TagId::Input, form)
{
}

HTMLInputElementImpl::HTMLInputElementImpl(DocumentPtr* document, TagId id, HTMLFormElementImpl* form)
    : HTMLGenericFormElementImpl(document, id, form)
    , m_autoComplete(!form || form->autoComplete())
{
}

DOMString HTMLInputElementImpl::type() const
{
    return m_type == Type::IsIndex ? ""_L1 : inputKinds[size_t(m_type)].keyword;
}

// A field without an AUTOCOMPLETE of its own keeps out what its form keeps out, also when a script made the field,
// moved it there or turned the form's off after the page was read: a page that asks not to keep a card number must
// not find it in the completion file, nor offered in a field of that name on another site.
bool HTMLInputElementImpl::autoComplete() const
{
    if (!getAttribute(AttrId::AutoComplete).isNull())
        return m_autoComplete;
    return m_autoComplete && (!form() || form()->autoComplete());
}

DOMString HTMLInputElementImpl::value() const
{
    if (m_type == Type::File)
        return m_filename.isNull() ? DOMString("") : m_filename;
    if (m_value.isNull())
        return DOMString("");
    return inputKinds[size_t(m_type)].lines == Lines::One ? withoutLineBreaks(m_value) : m_value;
}

void HTMLInputElementImpl::setValue(const DOMString& value)
{
    if (isTextField()) {
        m_value = value.isNull() ? DOMString("") : value.copy();
        setChanged(true);
    } else if (m_type != Type::File) {
        setAttribute(AttrId::Value, value);
    }
}

void HTMLInputElementImpl::setChecked(bool checked)
{
    m_checked = checked;
    updateRadioRecord();
    applyRadioGroup();
    setChanged(true);
}

void HTMLInputElementImpl::applyRadioGroup()
{
    if (m_type == Type::Radio && m_checked && form())
        form()->radioClicked(this);
}

void HTMLInputElementImpl::updateRadioRecord()
{
    if (form())
        form()->updateCheckedRadio(this);
}

// As with the mouse, a check box or radio button changes before the page sees the click, so that its handler reads
// the new state, and a handler that objects to the click puts the state back, the group's former choice included.
void HTMLInputElementImpl::click()
{
    const bool toggles = m_type == Type::CheckBox || m_type == Type::Radio;
    if (disabled() || !inDocument()
        || !(toggles || m_type == Type::Submit || m_type == Type::Reset || m_type == Type::Button))
        return;
    const Ref self(this);
    const bool wasChecked = m_checked;
    std::vector<Ref<HTMLInputElementImpl>> partners;
    if (m_type == Type::Radio && form()) {
        for (HTMLElementImpl* control : form()->listedControls()) {
            auto* other = dynamic_cast<HTMLInputElementImpl*>(control);
            if (other && other != this && other->m_type == Type::Radio && other->m_checked && other->name() == name())
                partners.emplace_back(other);
        }
    }
    if (toggles)
        setChecked(m_type == Type::Radio || !m_checked);
    MouseState mouse;
    mouse.client = getRect().center();
    const bool prevented = !dispatchMouseEvent(EventId::Click, mouse, 1);
    if (!inDocument())
        return;
    if (!dispatchViewClick(mouse, 1, false, prevented)) {
        if (!toggles)
            return;
        setChecked(wasChecked);
        for (const Ref<HTMLInputElementImpl>& partner : partners) {
            if (partner->m_type == Type::Radio && partner->form() && partner->form() == form()
                && partner->name() == name())
                partner->setChecked(true);
        }
        return;
    }
    if (!disabled() && attached())
        dispatchUIEvent(EventId::DOMActivate, 1);
}

void HTMLInputElementImpl::select()
{
    if (mirel::RenderFormElement* control = widgetRenderer())
        control->select();
}

void HTMLInputElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Type:
        return parseType(value);
    case AttrId::Value:
        m_value = value;
        return;
    case AttrId::Checked:
        return parseChecked(!value.isNull());
    case AttrId::MaxLength:
        m_maxLength = value.isNull() ? -1 : parseInteger(value).value_or(0);
        return;
    case AttrId::Size:
        m_size = value.isNull() ? defaultSize : std::clamp(parseInteger(value).value_or(0), 0, maxSize);
        return;
    case AttrId::Src:
        return loadImage();
    case AttrId::Align:
        return addCSSProperty(CSSProperty::TextAlign, value);
    case AttrId::Height:
        return addCSSLength(CSSProperty::Height, value);
    case AttrId::AutoComplete:
        m_autoComplete = !value.equalsIgnoringCase("off"_L1);
        return;
    case AttrId::Name:
        HTMLGenericFormElementImpl::parseAttribute(attr);
        return updateRadioRecord();
    default:
        return HTMLGenericFormElementImpl::parseAttribute(attr);
    }
}

void HTMLInputElementImpl::parseType(const DOMString& keyword)
{
    const Type requested = typeForKeyword(keyword);
    const bool wasFixed = std::exchange(m_typeFixed, true);
    if (requested == m_type)
        return;
    if (wasFixed) {
        if (m_type != Type::IsIndex)
            setAttribute(AttrId::Type, type());
        return;
    }

    const bool needsNewRenderer = attached();
    if (needsNewRenderer)
        detach();
    m_type = requested;
    if (form())
        form()->controlTypeChanged();
    updateRadioRecord();
    docPtr()->raiseTreeVersion(); // A form does not list its image buttons.
    if (needsNewRenderer) {
        attach();
        applyRadioGroup();
    }
}

// In a page that is shown, the group rule waits for the first attach: by then type, name and saved state are known.
void HTMLInputElementImpl::parseChecked(bool checked)
{
    if (!m_wasAttached && view()) {
        m_checked = checked;
        updateRadioRecord();
    } else {
        setChecked(checked);
    }
}

void HTMLInputElementImpl::attach()
{
    const bool first = !std::exchange(m_wasAttached, true);
    if (first) {
        m_defaultValue = m_value;
        m_defaultChecked = m_checked;
    }
    HTMLGenericFormElementImpl::attach();
    restoreState(registerForState());
    if (first)
        applyRadioGroup();
    if (m_type == Type::Image)
        setHasEvents(true);
    loadImage();
}

mirel::RenderObject* HTMLInputElementImpl::createRenderer()
{
    const auto create = inputKinds[size_t(m_type)].createRenderer;
    if (!create || !view())
        return nullptr;
    mirel::RenderObject* renderer = create(this);
    renderer->setStyle(style());
    return renderer;
}

void HTMLInputElementImpl::loadImage()
{
    if (m_type != Type::Image || !renderer() || !document())
        return;
    static_cast<mirel::RenderImage*>(renderer())
        ->setImageUrl(mirel::parseURL(getAttribute(AttrId::Src)), document()->baseURL(), document()->docLoader());
}

void HTMLInputElementImpl::defaultEventHandler(EventImpl* event)
{
    if (m_type == Type::Image) {
        noteClickPosition(*event);
        activateOnClick(*event);
    }
    if (isOwnActivation(*event) && form() && attached())
        activate();
}

void HTMLInputElementImpl::noteClickPosition(const EventImpl& event)
{
    if (event.id() != EventId::Click || !event.isMouseEvent())
        return;
    const auto& click = static_cast<const MouseEventImpl&>(event);
    // The point is in the picture, within the border and the padding; one on the border or padding counts as on the
    // picture's edge.
    const QPoint corner = NodeImpl::getRect().topLeft();
    const int64_t x = int64_t { click.clientX() } - corner.x();
    const int64_t y = int64_t { click.clientY() } - corner.y();
    m_click = renderer() ? renderer()->nearestContentPixel(x, y) : QPoint(mirel::saturate(x), mirel::saturate(y));
}

void HTMLInputElementImpl::activate()
{
    if (m_type == Type::Reset) {
        form()->reset();
    } else if (m_type == Type::Submit || m_type == Type::Image) {
        document()->setFocusNode(this);
        submitAsActiveButton();
        m_click = {};
    }
}

void HTMLInputElementImpl::reset()
{
    m_filename = "";
    setValue(m_defaultValue);
    setChecked(m_defaultChecked);
}

void HTMLInputElementImpl::encoding(FormDataList& list)
{
    if (m_type == Type::Image)
        return encodeClickPosition(list);
    if (name().isEmpty())
        return;

    if (isTextField())
        list.append(name().string(), value().string());
    else if (m_type == Type::Hidden || (m_type == Type::Radio && m_checked))
        list.append(name().string(), m_value.string());
    else if (m_type == Type::CheckBox && m_checked)
        list.append(name().string(), m_value.isNull() ? u"on"_s : m_value.string());
    else if (m_type == Type::Submit)
        encodeSubmitButton(list);
    else if (m_type == Type::File)
        encodeFile(list);
}

void HTMLInputElementImpl::encodeSubmitButton(FormDataList& list) const
{
    if (!isActiveSubmit())
        return;
    const QString label = m_value.isNull() ? i18n("Submit") : value().string();
    if (!label.isEmpty())
        list.append(name().string(), label);
}

void HTMLInputElementImpl::encodeClickPosition(FormDataList& list) const
{
    if (!isActiveSubmit())
        return;
    const QString prefix = name().isEmpty() ? QString() : stripWhiteSpace(name().string()) + u'.';
    list.append(prefix + u'x', QString::number(m_click.x()));
    list.append(prefix + u'y', QString::number(m_click.y()));
}

// A field without a box still sends its file, since pages hide a form while it uploads; an invisible one does not.
void HTMLInputElementImpl::encodeFile(FormDataList& list) const
{
    if (!list.isMultipart() || !style() || style()->visiblity() != mirel::EVisiblity::Visible)
        return;
    const QString path = m_filename.string();
    if (const std::optional<QByteArray> content = path.isEmpty() ? QByteArray() : readUpload(path))
        list.appendFile(name().string(), path, *content);
}

// The dot tells an emptied field from one that keeps nothing, as a password field does.
QString HTMLInputElementImpl::savedValue()
{
    if (m_type == Type::Text || m_type == Type::File)
        return value().string() + u'.';
    if (m_type == Type::CheckBox || m_type == Type::Radio)
        return m_checked ? u"on"_s : u"off"_s;
    return {};
}

void HTMLInputElementImpl::restoreValue(const QString& value)
{
    if (m_type == Type::Text)
        m_value = value.left(value.size() - 1);
    else if (m_type == Type::File)
        m_filename = value.left(value.size() - 1);
    else if (m_type == Type::CheckBox || m_type == Type::Radio)
        m_checked = value == "on"_L1;
    updateRadioRecord();
    setChanged(true);
}

HTMLIsIndexElementImpl::HTMLIsIndexElementImpl(DocumentPtr* document, HTMLFormElementImpl* form)
    : HTMLInputElementImpl(document, TagId::IsIndex, form)
{
    setName("isindex");
}

void HTMLIsIndexElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() != AttrId::Name)
        HTMLGenericFormElementImpl::parseAttribute(attr);
}

void HTMLIsIndexElementImpl::attach()
{
    if (!wasAttached())
        setValue(getAttribute(AttrId::Prompt));
    HTMLInputElementImpl::attach();
}

} // namespace DOM
