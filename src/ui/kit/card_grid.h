#pragma once

#include <QString>

#include <functional>

class QListView;
class QModelIndex;

namespace Tillbook::CardGrid {

// The card grids of the program (projects, products): three cards a row from 1150 wide, two
// from 740, else one; at 260 wide or less no card fits and the grid shows nothing.
constexpr int threeColumnsWidth = 1150;
constexpr int twoColumnsWidth = 740;
constexpr int narrowestWidth = 260;

constexpr int columnsFor(int width)
{
    if (width >= threeColumnsWidth)
        return 3;
    if (width >= twoColumnsWidth)
        return 2;
    return 1;
}

constexpr bool showsCards(int width)
{
    return width > narrowestWidth;
}

// Makes a list view a static grid of painted cards that wrap left to right, scroll by pixels
// and select nothing: a click acts on a card.
void setUp(QListView *view);

// Calls `tapped` with the card clicked, or activated from the keyboard: a click acts at once,
// whatever the platform's single- or double-click habit.
void onTap(QListView *view, std::function<void(const QModelIndex &)> tapped);

// The width a wrapping list view lays its cells out in: its width less a scroll bar's, whether
// one shows or not. Cells are cut from this, or the last one of a row wraps.
int layoutWidth(const QListView *view);

// Sets the grid cell of a wrapping list view from its viewport width: the columns above, cards
// `cardHeight` high.
void layOut(QListView *view, int cardHeight);

// Paints what an empty list says, faint and centred in its viewport, in place of the cells.
void paintEmptyText(QListView *view, const QString &text);

} // namespace Tillbook::CardGrid
