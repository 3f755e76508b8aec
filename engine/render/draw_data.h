#pragma once
// What only drawing needs, let go in a process that never draws.
class Mesh;
class Node;

// The vertex arrays and coarse lists of the meshes below `root` (the root included) that nothing
// outside holds go; nodes, materials, bounds and colliders stay. A mesh someone else holds too (a
// model cache later builds copy from, a shape kept for good) keeps its arrays, and so does any
// mesh a node holds other than as what it shows (labels, strings and trails rebuild theirs).
void drop_draw_data_under(Node* root);

// In a run that never draws, a mesh its builder just made for this scene alone lets its arrays go
// at once (sizes, bounds and materials stay), so a large scene's build does not hold them all at
// its peak. Nothing elsewhere.
void drop_draw_data_now(Mesh& mesh);
