// Declarations of the MessagePack adapter's types, for headers that only pass them on.
#pragma once

class mpack_writer_t;
class mpack_tree_t;
enum mpack_error_t : unsigned;
