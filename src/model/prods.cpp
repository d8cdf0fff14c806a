/*
 * Holds the record's less trivial members: the range-checked write, the readings of Kod and the
 * names of the composition values.
 */
#include "model/prods.h"

#include "platform/values/values.h"

void clsProds::TN_Vid(int vData)
{
    m_TN_Vid = ym::checkInt16(vData);
}

QString clsProds::KodText() const
{
    return ym::cstr(m_Kod);
}

double clsProds::KodNumber() const
{
    // Kod's write resets this cache, so it cannot outlive the value it was computed from.
    if (m_KodNumber)
        return *m_KodNumber;
    if (ym::isNull(m_Kod) || (m_Kod.typeId() == QMetaType::QString && m_Kod.toString().isEmpty()))
        m_KodNumber = 0;
    else
        m_KodNumber = ym::cdbl(m_Kod); // a failure is not kept: it fails again at the next read
    return *m_KodNumber;
}

const char* clsProds::hsName(HsField f)
{
    // Built from the same macro as HsField, so names and indexes stay in step; Count itself gives
    // "".
    static const char* const names[] = {
#define YM_HS_NAME(name) #name,
        YM_HS_FIELDS(YM_HS_NAME)
#undef YM_HS_NAME
    };
    const int i = static_cast<int>(f);
    return i >= 0 && i < HsFieldCount ? names[i] : "";
}
