#include "products/prodbases.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/options.h"

#include <QDir>

namespace {

const QString kStandardKey = QStringLiteral("mn1");

QString slashes(const QString& path)
{
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool sameFile(const QString& a, const QString& b)
{
    return slashes(a).compare(slashes(b), Qt::CaseInsensitive) == 0;
}

QString additionalFile(const QString& fileName)
{
    return Path_DopBP + QLatin1Char('/') + fileName;
}

} // namespace

QVector<Prod_Base_Item> Prod_Base_Items()
{
    QVector<Prod_Base_Item> items;
    items.append({QStringLiteral("&(Стандартная)"), kStandardKey, sameFile(File_Prod, opt::dbProd.defText())});
    const QDir folder(Path_Bases + QLatin1Char('/') + Path_DB + QLatin1Char('/') + Path_DopBP);
    const QStringList files = folder.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files)
        items.append({f, QStringLiteral("mn") + QString::number(items.size() + 1), sameFile(File_Prod, additionalFile(f))});
    return items;
}

void Set_Std_Prod_Base()
{
    const QString file = opt::dbProd.defText();
    Base_Reopen(2, file, Tb_Prod);
    File_Prod = file;
    Opt_Delete(opt::dbProd);
}

void Set_Dop_Prod_Base(const QString& fileName)
{
    const QString file = additionalFile(fileName);
    Base_Reopen(2, file, Tb_Prod);
    File_Prod = file;
    Opt_Save(opt::dbProd, file);
}

void Set_Prod_Base(const Prod_Base_Item& item)
{
    if (item.key == kStandardKey)
        Set_Std_Prod_Base();
    else
        Set_Dop_Prod_Base(item.caption);
}
