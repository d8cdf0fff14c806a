#pragma once
// The write-off of the product statement into the warehouse tables of the costing base: one
// header row in "Накладные_Заголовки" and one goods-out row per product in "Расход_Товара",
// written through connection Conn_Sklad in one transaction. The tables are never created.
#include "documents/docbase.h"

// How a write-off ended.
enum class Write_Off_Result { Written, Empty, NoWarehouse, Failed };

// Stores Ved_Prod as one outgoing document of the menu date dtDate, warehouse lWS, note sPrim
// ("" writes no note). Nothing is written for an empty statement, without the warehouse's
// connection, or when a code is no whole number; a failure rolls back what was written and is
// reported. Sets the written-off portions of every row to "1" once stored.
Write_Off_Result SaveVedToCalc(const QDateTime& dtDate, qint32 lWS, const QString& sPrim);

// "&Сохранить в учете" of the portions list: asks for the note, builds the statement of every
// menu and writes it off; confirms only what was stored.
void Write_Off_Menu(const Menu_Doc_Context& ctx);
