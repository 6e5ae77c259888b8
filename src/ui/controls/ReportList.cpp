/*
 * Sets up a QTableWidget as a read-only list with one selected row. Double clicks, and clicks on
 * the row that is already selected, become CellEditRequested, and editing is left to the owner,
 * who lays its own editor over a cell with PlaceEditor. Row texts and per-column text colours are
 * applied as rows are filled.
 */
#include "ui/controls/ReportList.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace orvantix::ui::controls {

ReportList::ReportList(QWidget* parent) : QTableWidget(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No built-in editing; cells change only through the owner's editors and SetRowTexts.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QTableWidget::cellDoubleClicked, this, &ReportList::CellEditRequested);
}

void ReportList::SetColumns(const QStringList& headers, int width) {
    setColumnCount(static_cast<int>(headers.size()));
    SetHeaderTexts(headers);
    for (int column = 0; column < columnCount(); ++column) {
        setColumnWidth(column, width);
    }
}

void ReportList::SetHeaderTexts(const QStringList& headers) {
    setHorizontalHeaderLabels(headers);
}

void ReportList::SetColumnColour(int column, const QColor& colour) {
    // Missing columns are padded with invalid colours, which SetRowTexts treats as leaving the
    // foreground as it is.
    while (columnColours_.size() <= column) {
        columnColours_.append(QColor());
    }
    columnColours_[column] = colour;
}

QColor ReportList::ColumnColour(int column) const {
    return column < columnColours_.size() ? columnColours_[column] : QColor();
}

void ReportList::SetRowTexts(int row, const QStringList& texts) {
    if (row >= rowCount()) {
        // Writing row 5 into a list of three rows adds rows 3 to 5, with rows 3 and 4 left empty.
        setRowCount(row + 1);
    }
    // Texts beyond the column count are ignored, and columns without a text keep their old
    // contents.
    for (int column = 0; column < columnCount() && column < texts.size(); ++column) {
        QTableWidgetItem* cell = item(row, column);
        if (cell == nullptr) {
            cell = new QTableWidgetItem;
            setItem(row, column, cell);
        }
        cell->setText(texts[column]);
        if (const QColor colour = ColumnColour(column); colour.isValid()) {
            cell->setForeground(colour);
        }
    }
}

void ReportList::PlaceEditor(QWidget& editor, int row, int column) {
    // Scrolled into view first, so the rectangle taken next matches where the cell is drawn.
    scrollToItem(item(row, column));
    editor.setGeometry(visualRect(model()->index(row, column)));
    editor.show();
    editor.raise();
    editor.setFocus();
}

void ReportList::mousePressEvent(QMouseEvent* event) {
    // The row is read before the base handler moves the selection, so the first click on a row
    // only selects it and a later click on that same row asks for editing.
    const int selectedBefore = currentRow();
    QTableWidget::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() == selectedBefore) {
        emit CellEditRequested(index.row(), index.column());
    }
}

}  // namespace orvantix::ui::controls
