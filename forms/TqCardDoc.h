// The document of a card form: a grid document without a form definition or table rows that
// owns the card's layout (its title band and framed cells). Business cards (a fixed asset's
// card ...) derive from it, fill the layout's cells and their texts, and load and save their
// record with the grid document's operations (LoadRows, SaveData); the card views draw,
// print and edit it.
#pragma once

#include "forms/CardLayout.h"
#include "forms/TqDoc.h"

class QObject;

class CTqCardDoc : public CTqDoc {
public:
    // A card has no stored definition, no column formulas, no number scaling and no table rows.
    void LoadFormDefinition() override {}
    void InitNewRows() override {}
    void AddBlankRow() override {}
    void ComputeColumnFormulas() override {}
    int ScaleNumberColumns() override { return m_nDisplayCols; }
    bool HasPropertiesSheet() override { return false; }

    // The card views' context menu request at (x, y) of window; nothing by default.
    virtual void OnCardContextMenu(QObject * /*window*/, int /*x*/, int /*y*/) {}
    // The caption of card cardIndex (the title band's text when its page setup has none).
    virtual QString GetCardCaption(int /*cardIndex*/) { return m_formItem.strName; }
    // The title band's height in design units.
    virtual int GetCardTitleHeight(int /*cardIndex*/) { return 30; }

    CCardLayout m_card;
};
