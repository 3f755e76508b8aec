#pragma once
// Children in rows of `columns` cells (changeable at any time). A column is as wide as its widest
// child, a row as high as its highest; columns (rows) holding a child with horizontal (vertical)
// EXPAND share the space left over evenly.
#include "engine/ui/container.h"

class GridContainer : public Container {
public:
    explicit GridContainer(std::string name = "GridContainer", int columns = 1)
        : Container(std::move(name)), _columns(std::max(1, columns)) {}
    void set_columns(int c) { _columns = std::max(1, c); }
    int get_columns() const { return _columns; }
    const char* get_theme_type() const override { return "GridContainer"; }

protected:
    Vec2 _get_minimum_size() const override;
    void _sort_children() override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    struct Cells;
    void _measure(Cells& cells) const;
    int _columns;
};
