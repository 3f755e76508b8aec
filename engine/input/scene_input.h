#pragma once
// Connects the input layer to a main loop: the loop's input poll drains SDL's queue, and every
// event then goes through the scene tree (nodes' _input, the UI hook, nodes' _unhandled_input).
class Input;
class MainLoop;

class SceneInput {
public:
    // Returns the router handler's id (for detach).
    static int attach(Input& input, MainLoop& loop);
    static void detach(Input& input, MainLoop& loop, int handler_id);
};
