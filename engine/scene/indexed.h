// cIndexed: where a loaded scene node or graphic asks to be placed among its
// siblings once its parent has read them all (-1: where it was loaded).
#pragma once

#include <cstdint>

class cIndexed {
public:
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }

protected:
    int32_t m_index = -1;
};
