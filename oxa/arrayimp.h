// Array objects: elements in a vector while they are dense, and a "length" that follows them.
#pragma once

#include "oxa/blockcache.h"
#include "oxa/object.h"

#include <cstdint>
#include <vector>

namespace Oxa {

// An element far beyond the others is an ordinary named property.
class ArrayImp final : public ObjectImp {
public:
    ArrayImp(); // With the current interpreter's Array.prototype.
    explicit ArrayImp(Imp* prototype);

    static ArrayImp* cast(Value value)
    {
        Imp* imp = value.imp();
        return imp && imp->kind() == Kind::Array ? static_cast<ArrayImp*>(imp) : nullptr;
    }

    uint32_t length() const { return m_length; }
    void setLength(uint32_t length); // Removes the elements from that index on.

    // The empty value for a hole and for an element outside the vector: getElement() knows these.
    Value denseElement(uint32_t index) const { return index < m_elements.size() ? m_elements[index] : Value(); }
    void setElement(uint32_t index, Value value)
    {
        if (denseElement(index).isNull())
            addElement(index, value);
        else
            m_elements[index] = value;
    }
    void append(Value value) { addElement(m_length, value); }
    bool removeElement(uint32_t index);

    using Imp::put;
    OxaO get(const Identifier& name) const override;
    bool hasProperty(const Identifier& name, bool recursive = true) const override;
    void put(const Identifier& name, const OxaO& value) override; // An invalid "length" raises a RangeError.
    bool deleteProperty(const Identifier& name) override;
    void mark() const override;

private:
    PropList ownEnumerableNames() const override;
    void addElement(uint32_t index, Value value);
    void putLength(double number);
    void removeSparseElementsFrom(uint32_t first);
    bool belongsInVector(uint32_t index) const;
    bool extendVector(size_t size);
    void noteCreation(uint32_t index);
    void noteRemoval();
    void moveElementsToProperties();

    std::vector<Value, CachingAllocator<Value>> m_elements;
    // When each element was created, by the property map's clock. Elements that were appended before anything else
    // happened have the time 0, and no entry here.
    std::vector<uint32_t> m_created;
    uint32_t m_length = 0;
    size_t m_removalsSinceCount = 0; // Elements deleted from the vector since its holes were last counted.
    bool m_hasSparseElements = false;
};

} // namespace Oxa
