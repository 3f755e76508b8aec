#pragma once
// What only drawing needs, let go in a process that never draws.
class Node;

// The vertex arrays and coarse lists of every mesh and multi-mesh below `root` (the root
// included) go; nodes, materials, bounds and colliders stay. Labels keep theirs: they rebuild
// them as their text changes.
void drop_draw_data_under(Node* root);
