/* Structures L and M each hold a member of their own type, and both are given brace initialisers. */
struct L { struct L inner; };
struct L q = {1};
struct M { int a; struct M m; } r = {1, {2, {3}}};
