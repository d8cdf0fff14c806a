// The price rows and the outlet mark-up rules of the product window's shown product.
#include "products/ui/frmprodnew.h"

#include "platform/ui/grid.h"
#include "platform/ui/popup.h"

void frmProdNew::Connect_Price_Grids()
{
}

void frmProdNew::Load_Menu_Nac()
{
}

void frmProdNew::Show_Price(qint32 lngKod)
{
    Q_UNUSED(lngKod);
    sgrPrice->clear();
}

void frmProdNew::Show_Nac(qint32 lngKod)
{
    Q_UNUSED(lngKod);
    sgrNac->clear();
}
