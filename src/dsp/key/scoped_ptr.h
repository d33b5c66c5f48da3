#pragma once
// Sole owner of an object made by T::Create and freed by T::Destroy.
// Assigning a new object frees the old one.

template <typename T>
class CScopedPtrIf {
public:
    virtual ~CScopedPtrIf() = default;
    virtual CScopedPtrIf& operator=(T* p) = 0;
};

template <typename T>
class CScopedPtr : public CScopedPtrIf<T> {
public:
    CScopedPtr() = default;
    ~CScopedPtr() override { T::Destroy(m_p); }
    CScopedPtr(const CScopedPtr&) = delete;
    CScopedPtr& operator=(const CScopedPtr&) = delete;

    CScopedPtr& operator=(T* p) override
    {
        if (p != m_p) {
            T::Destroy(m_p);
            m_p = p;
        }
        return *this;
    }
    // Gives up ownership without freeing.
    T* release()
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
