// The records that hold a computed style's values. Styles share a record until one of them writes to it.
#pragma once

#include "mirel/rendering/length.h"
#include "mirel/rendering/styletypes.h"

#include <QColor>
#include <QFont>
#include <QPalette>

#include <cstdint>
#include <memory>
#include <utility>

namespace mirel {

class CachedImage;
class TextMetrics;

// The reference count of a record. A copy of a record starts without holders.
class SharedData {
public:
    SharedData() = default;
    SharedData(const SharedData&) {}
    SharedData& operator=(const SharedData&) = delete;
    virtual ~SharedData() = default;

    void ref() { ++m_refCount; }
    void deref();
    bool hasOneRef() const { return m_refCount == 1; }

private:
    int m_refCount = 0;
};

// A copy-on-write handle on a record.
template<typename Record>
class DataRef {
public:
    DataRef() = default;
    DataRef(const DataRef& other) { hold(other.m_record); }
    ~DataRef() { hold(nullptr); }

    DataRef& operator=(const DataRef& other)
    {
        hold(other.m_record);
        return *this;
    }

    void init() { hold(new Record); }

    const Record* get() const { return m_record; }
    const Record* operator->() const { return m_record; }

    // The record, for writing; it is copied first if it is shared.
    Record* access()
    {
        if (!m_record->hasOneRef())
            hold(new Record(*m_record));
        return m_record;
    }

private:
    void hold(Record* record)
    {
        if (record)
            record->ref();
        if (Record* old = std::exchange(m_record, record))
            old->deref();
    }

    Record* m_record = nullptr;
};

// Keeps an image in memory for as long as a record points at it.
using HeldImage = std::shared_ptr<CachedImage>;
HeldImage holdImage(CachedImage* image);

// One side of a border, or the outline.
struct BorderValue {
    static constexpr int maxWidth = 4095;

    QColor color;
    uint16_t width = 3;
    EBorderStyle style = EBorderStyle::None;

    int usedWidth() const { return style == EBorderStyle::None ? 0 : width; }
    bool nonZero() const { return usedWidth() != 0; }
};

struct BorderData {
    BorderValue left;
    BorderValue right;
    BorderValue top;
    BorderValue bottom;

    bool hasBorder() const { return left.nonZero() || right.nonZero() || top.nonZero() || bottom.nonZero(); }
};

struct StyleBoxData : SharedData {
    void setDefaultValues() { z_index = 0; }

    Length width;
    Length height;
    Length min_width;
    Length max_width;
    Length min_height;
    Length max_height;
    Length vertical_align;
    int z_index = 0;
};

struct StyleVisualData : SharedData {
    StyleVisualData();

    mutable QPalette palette; // RenderStyle::resetPalette() writes it for all sharers at once.
};

struct StyleBackgroundData : SharedData {
    QColor color;
    HeldImage image;
    Length x_position;
    Length y_position;
};

struct StyleSurroundData : SharedData {
    static constexpr Length zero { 0, LengthType::Fixed };

    LengthBox offset;
    LengthBox margin { zero, zero, zero, zero };
    LengthBox padding { zero, zero, zero, zero };
    BorderData border;
    BorderValue outline;
};

struct StyleInheritedData : SharedData {
    // Resets all but the font and the colours.
    void setDefaultValues();

    Length indent { 0, LengthType::Fixed };
    Length line_height; // normal
    int8_t letter_spacing = 0;
    int8_t word_spacing = 0;
    int16_t border_spacing = 0;
    HeldImage style_image;
    HeldImage cursor_image;
    QFont font;
    QColor color;
    QColor decoration_color;
    mutable std::shared_ptr<const TextMetrics> metrics; // Of `font`; looked up on first use.
};

} // namespace mirel
