#pragma once
// A titled group of radio buttons addressed by item index, laid out in a
// given number of columns (left to right, then down). The items can be
// replaced at run time, as the multimeter range list is.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    // Replaces every item; no item is selected afterwards.
    void setItems(const QStringList& items);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    // -1 when no item is selected.
    int itemIndex() const;
    // Selects the item (-1 or an index out of range selects none). Does not
    // emit itemClicked(): only the user's choice does.
    void setItemIndex(int index);
    QRadioButton* button(int index) const;

signals:
    // The user chose an item.
    void itemClicked();

private:
    void rebuild();

    QStringList m_items;
    int m_columns = 1;
    QButtonGroup* m_group;
    QGridLayout* m_grid;
};
