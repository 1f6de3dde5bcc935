/*
 * Shows one radio button per item in a grid of m_columns columns. Each button's id in the
 * exclusive group is its item index, so itemIndex and setItemIndex work in indexes, and any click
 * emits itemClicked. setItems and setColumns each rebuild every button.
 */
#include "front/radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this)), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(6, 2, 6, 2);
    m_grid->setSpacing(2);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) { emit itemClicked(); });
}

void TRadioGroup::setItems(const QStringList& items)
{
    m_items = items;
    rebuild();
}

void TRadioGroup::setColumns(int columns)
{
    // Held to at least one so that rebuild never divides by zero.
    m_columns = qMax(1, columns);
    rebuild();
}

int TRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    // An index with no button, such as -1, unchecks every button instead.
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; unchecking needs it lifted.
    if (QAbstractButton* current = m_group->checkedButton()) {
        m_group->setExclusive(false);
        current->setChecked(false);
        m_group->setExclusive(true);
    }
}

QRadioButton* TRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

void TRadioGroup::rebuild()
{
    // The old buttons are deleted, so a checked item and pointers from button() do not survive a
    // rebuild.
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        auto* b = new QRadioButton(m_items[i], this);
        m_group->addButton(b, i);
        // Filled row by row: with 5 items and 2 columns, item 4 goes to row 2, column 0.
        m_grid->addWidget(b, i / m_columns, i % m_columns);
    }
}
