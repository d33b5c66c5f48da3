#pragma once
// Rows of a table grouped by a text key (the stored track id of a beat or cue
// row), each key's rows in the order they were added. Built for the bulk
// reads of the library's tables: the keys' characters share one buffer and
// the rows one array, and the look-up is an open-addressed table of indexes,
// so that adding a row costs no memory block of its own.
#include <QtCore/QHashFunctions>
#include <QtCore/QStringView>

#include <cstdint>
#include <vector>

namespace dj::dbase {

template <typename Row>
class RowsByText {
public:
    // Appends `row` to the rows of `key`.
    void append(QStringView key, Row row)
    {
        const std::size_t hash = qHash(key);
        std::int32_t& slot = slotOf(key, hash);
        const auto rowIndex = std::int32_t(m_rows.size());
        m_rows.push_back({std::move(row), -1});
        if (slot >= 0) {
            Key& found = m_keys[std::size_t(slot)];
            m_rows[std::size_t(found.last)].next = rowIndex;
            found.last = rowIndex;
            return;
        }
        slot = std::int32_t(m_keys.size());
        m_keys.push_back({m_text.size(), std::size_t(key.size()), hash, rowIndex, rowIndex});
        m_text.insert(m_text.end(), key.utf16(), key.utf16() + key.size());
        if (m_keys.size() * 2 > m_slots.size())
            rehash(m_slots.size() * 2);
    }

    // Room for `rows` rows and keys of `characters` characters in all, so
    // that a table of about that size is read without moving what it holds.
    void reserve(std::size_t rows, std::size_t characters)
    {
        m_rows.reserve(rows);
        m_keys.reserve(rows);
        m_text.reserve(characters);
    }

    // The number of distinct keys.
    qsizetype keyCount() const { return qsizetype(m_keys.size()); }

    // Calls `visit(row)` for every row of `key`, in their order.
    template <typename Visit>
    void forEachOf(QStringView key, Visit visit) const
    {
        const std::int32_t found = find(key);
        if (found < 0)
            return;
        for (std::int32_t i = m_keys[std::size_t(found)].first; i >= 0; i = m_rows[std::size_t(i)].next)
            visit(m_rows[std::size_t(i)].row);
    }

    bool contains(QStringView key) const { return find(key) >= 0; }

private:
    struct Key {
        std::size_t offset;  // in m_text
        std::size_t length;
        std::size_t hash;
        std::int32_t first;  // in m_rows
        std::int32_t last;
    };
    struct Linked {
        Row row;
        std::int32_t next;  // the key's next row, -1 after its last
    };

    QStringView keyText(const Key& key) const
    {
        return QStringView(m_text.data() + key.offset, qsizetype(key.length));
    }

    std::size_t mask() const { return m_slots.size() - 1; }

    // The slot holding `key`, or the empty slot where it would go.
    std::int32_t& slotOf(QStringView key, std::size_t hash)
    {
        if (m_slots.empty())
            m_slots.assign(64, -1);
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            std::int32_t& slot = m_slots[i];
            if (slot < 0)
                return slot;
            const Key& candidate = m_keys[std::size_t(slot)];
            if (candidate.hash == hash && keyText(candidate) == key)
                return slot;
        }
    }

    std::int32_t find(QStringView key) const
    {
        if (m_slots.empty())
            return -1;
        const std::size_t hash = qHash(key);
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            const std::int32_t slot = m_slots[i];
            if (slot < 0)
                return -1;
            const Key& candidate = m_keys[std::size_t(slot)];
            if (candidate.hash == hash && keyText(candidate) == key)
                return slot;
        }
    }

    void rehash(std::size_t size)
    {
        m_slots.assign(size, -1);
        for (std::size_t k = 0; k < m_keys.size(); ++k) {
            std::size_t i = m_keys[k].hash & mask();
            while (m_slots[i] >= 0)
                i = (i + 1) & mask();
            m_slots[i] = std::int32_t(k);
        }
    }

    std::vector<char16_t> m_text;
    std::vector<Key> m_keys;
    std::vector<Linked> m_rows;
    std::vector<std::int32_t> m_slots;  // -1: empty
};

}  // namespace dj::dbase
