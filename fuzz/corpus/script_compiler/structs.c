/* Struct P starts as {1, 2.0} and is replaced by make(3), giving {3, 1.5}. In enum E, A is 0, B is
   5 and C is 6. Through the typedef PT, q is copied into r. */
struct P { int x; double y; } q = {1, 2.0};
struct P make(int x) { struct P p; p.x = x; p.y = x / 2.0; return p; }
q = make(3);
enum E { A, B = 5, C };
typedef struct P PT; PT r; r = q;
