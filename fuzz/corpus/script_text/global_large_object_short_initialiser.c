/* A global pair holds a very large char array but is initialised only with 7 and "ab"; the members
   not given are zero-filled. */
struct pair { int a; char name[782936748]; };
struct pair p = {7, "ab"};
int main(void) { return p.a; }
