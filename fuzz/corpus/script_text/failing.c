/* size returns TWICE(21), which expands to ((21) * 2) = 42; main writes member z of a struct point
   and returns size(). */
#define TWICE(x) ((x) * 2)
struct point { int x; int y; };
int size(void) { return TWICE(21); }
char *name = "left behind?";
int main(void) { struct point p; p.z = 1; return size(); }
