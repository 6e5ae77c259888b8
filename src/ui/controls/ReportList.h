#pragma once

#include <QStringList>
#include <QTableWidget>

// A report list: rows of texts in fixed-width columns under a header, grid lines, one row
// selected at a time, and cells edited in place by editors its owner keeps and lays over them.
namespace orvantix::ui::controls {

class ReportList : public QTableWidget {
    Q_OBJECT

public:
    explicit ReportList(QWidget* parent = nullptr);

    void SetColumns(const QStringList& headers, int width);
    void SetHeaderTexts(const QStringList& headers);
    // Fills row `row` (made when missing) with one text per column.
    void SetRowTexts(int row, const QStringList& texts);
    void SetColumnColour(int column, const QColor& colour);

    // Lays `editor` (a child of viewport()) over the cell, shows it and gives it the focus.
    void PlaceEditor(QWidget& editor, int row, int column);

signals:
    // A double click, or a click on the row already selected: the owner may edit that cell.
    void CellEditRequested(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor ColumnColour(int column) const;

    QList<QColor> columnColours_;
};

}  // namespace orvantix::ui::controls
