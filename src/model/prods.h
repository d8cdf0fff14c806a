#pragma once
// The line record: one line of a recipe, a menu dish, a menu product or a roll-up element.
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

// The 84 composition values, in the order of the record.
#define YM_HS_FIELDS(X)                                                                          \
    X(En) X(PH) X(РПВ) X(НПВ) X(Аденин) X(Гуанин)                                                \
    X(валин) X(изолейцин) X(лейцин) X(лизин) X(метионин) X(треонин) X(триптофан) X(фенилаланин) \
    X(аланин) X(аргинин) X(аспарагиновая) X(гистидин) X(глицин) X(глутаминовая) X(оксипролин)   \
    X(пролин) X(серин) X(тирозин) X(цистин)                                                      \
    X(масляная) X(капроновая) X(каприловая) X(каприновая) X(лауриновая) X(миристиновая)          \
    X(пентадекановая) X(пальмитиновая) X(маргариновая) X(стеариновая) X(арахиновая) X(бегеновая) \
    X(лигноцериновая) X(миристолеиновая) X(пальмитолеиновая) X(олеиновая) X(гадолеиновая)        \
    X(эруковая) X(линолевая) X(линоленовая) X(арахидоновая)                                      \
    X(c) X(RE) X(TE) X(NE) X(PP) X(B2) X(B1) X(b) X(a)                                           \
    X(Fe) X(P) X(Mg) X(Ca) X(K) X(Na) X(Zola) X(Org)                                             \
    X(AO) X(AM) X(cGir) X(CUg) X(UG_SV) X(Gir_SV) X(NGK) X(PNGK) X(MGK) X(Hol)                   \
    X(Kl) X(Kr) X(MD) X(GirR) X(GirG) X(Gir) X(BelR) X(BelG) X(Bel) X(SV) X(Voda)

// Index of a composition value in clsProds::hs().
enum class HsField {
#define YM_HS_ENUM(name) name,
    YM_HS_FIELDS(YM_HS_ENUM)
#undef YM_HS_ENUM
    Count
};
inline constexpr int HsFieldCount = static_cast<int>(HsField::Count);
static_assert(HsFieldCount == 84);

class clsProds {
public:
    // Flags, texts and numbers; each write (vData) comes with its read of the same name.
    void Expand(bool vData) { m_Expand = vData; }
    bool Expand() const { return m_Expand; }
    void ID_Prod(const QString& vData) { m_ID_Prod = vData; }
    const QString& ID_Prod() const { return m_ID_Prod; }
    void ID(const QString& vData) { m_ID = vData; }
    const QString& ID() const { return m_ID; }
    void NameND(const QString& vData) { m_NameND = vData; }
    const QString& NameND() const { return m_NameND; }
    void ID_Price(const QString& vData) { m_ID_Price = vData; }
    const QString& ID_Price() const { return m_ID_Price; }
    void HS_Full(bool vData) { m_HS_Full = vData; }
    bool HS_Full() const { return m_HS_Full; }
    void Oform(const QString& vData) { m_Oform = vData; }
    const QString& Oform() const { return m_Oform; }
    // The costing register key on product lines: 32-bit, so it never wraps.
    void ID_MB(qint32 vData) { m_ID_MB = vData; }
    qint32 ID_MB() const { return m_ID_MB; }
    // 16-bit: a value outside -32768..32767 fails with 6 and is not stored.
    void TN_Vid(int vData);
    int TN_Vid() const { return m_TN_Vid; }
    void Num_Norm(const QString& vData) { m_Num_Norm = vData; }
    const QString& Num_Norm() const { return m_Num_Norm; }
    void out(const QString& vData) { m_out = vData; }
    const QString& out() const { return m_out; }

#define YM_HS_ACCESSORS(name)                                                                    \
    void name(double vData) { m_hs[static_cast<int>(HsField::name)] = vData; }                  \
    double name() const { return m_hs[static_cast<int>(HsField::name)]; }
    YM_HS_FIELDS(YM_HS_ACCESSORS)
#undef YM_HS_ACCESSORS

    void Netto(double vData) { m_Netto = vData; }
    double Netto() const { return m_Netto; }
    void Brutto(double vData) { m_Brutto = vData; }
    double Brutto() const { return m_Brutto; }
    void ND(const QString& vData) { m_ND = vData; }
    const QString& ND() const { return m_ND; }
    void Num_In_Base(const QString& vData) { m_Num_In_Base = vData; }
    const QString& Num_In_Base() const { return m_Num_In_Base; }
    // Text from every writer, or a stored value as the base returned it; no value until written.
    void Kod(const QVariant& vData)
    {
        m_Kod = vData;
        m_KodNumber.reset();
    }
    const QVariant& Kod() const { return m_Kod; }
    // Kod as text ("" without a value) and as a number (0 without a value; 13 for a non-number).
    QString KodText() const;
    double KodNumber() const;
    void FullName(const QString& vData) { m_FullName = vData; }
    const QString& FullName() const { return m_FullName; }
    void ShortName(const QString& vData) { m_ShortName = vData; }
    const QString& ShortName() const { return m_ShortName; }

    // The composition values by index, for code that walks all of them.
    double hs(HsField f) const { return m_hs[static_cast<int>(f)]; }
    void setHs(HsField f, double v) { m_hs[static_cast<int>(f)] = v; }
    // The C++ name of a composition value ("Bel", "валин").
    static const char* hsName(HsField f);

private:
    // What a pass over a large composition reads of every line (the name, the code, the masses
    // and the price, En, the first composition value) first, in the record's first two cache
    // lines: such a pass reads the lines from memory, one record after another.
    QString m_FullName;
    mutable std::optional<double> m_KodNumber; // KodNumber once read: a pass over a composition reads it per line several times
    double m_Brutto = 0;
    double m_Netto = 0;
    std::array<double, HsFieldCount> m_hs{};
    QVariant m_Kod;
    bool m_Expand = false;
    QString m_ID_Prod;
    QString m_ID;
    QString m_NameND;
    QString m_ID_Price;
    bool m_HS_Full = false;
    QString m_Oform;
    qint32 m_ID_MB = 0;
    int m_TN_Vid = 0;
    QString m_Num_Norm;
    QString m_out;
    QString m_ND;
    QString m_Num_In_Base;
    QString m_ShortName;
};
