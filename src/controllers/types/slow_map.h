#pragma once
// A small map kept as a list of key/value pairs in insertion order, searched
// linearly with the key's operator== (for console_id the wildcard-aware match).
#include <QtCore/QList>

namespace dj {

template <typename K, typename V>
class SlowMap {
public:
    struct data_elem {
        K key;
        V value;
    };

    // Value of the first matching key; appends the key with a default value
    // when none matches (get-or-insert).
    V& operator[](const K& key)
    {
        for (data_elem& e : m_elems) {
            if (e.key == key)
                return e.value;
        }
        m_elems.append(data_elem{key, V{}});
        return m_elems.last().value;
    }

    // Lookup that never inserts: the value of the first matching key, else
    // `fallback`. Use this on shared maps.
    V value(const K& key, const V& fallback = V{}) const
    {
        for (const data_elem& e : m_elems) {
            if (e.key == key)
                return e.value;
        }
        return fallback;
    }

    bool contains(const K& key) const
    {
        for (const data_elem& e : m_elems) {
            if (e.key == key)
                return true;
        }
        return false;
    }

    // Removes every matching pair; returns how many were removed.
    int remove(const K& key)
    {
        return int(m_elems.removeIf([&](const data_elem& e) { return e.key == key; }));
    }

    QList<K> keys() const
    {
        QList<K> result;
        result.reserve(m_elems.size());
        for (const data_elem& e : m_elems)
            result.append(e.key);
        return result;
    }

    qsizetype size() const { return m_elems.size(); }
    bool isEmpty() const { return m_elems.isEmpty(); }
    void clear() { m_elems.clear(); }
    const QList<data_elem>& elements() const { return m_elems; }

private:
    QList<data_elem> m_elems;
};

} // namespace dj
