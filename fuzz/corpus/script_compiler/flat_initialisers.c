/* Fills nested arrays and structures from flat brace lists; by C rules g returns l[1].to.x, which
   is 7, plus p.x, which is 1, so 8. */
struct pair { int x, y; } q[2] = {1, 2, 3, 4};
int m[2][2] = {{1}, 3, 4};
struct holder { int a[3]; int n; } h[] = {1, 2, 3, 4, 5, {6}, 7};
struct pair r[2] = {1, 2, 3, 4, 5};
int f8(int ([4]), int);
int s = sizeof(int ([2])[3]);
int g(void) { struct line { struct pair from, to; } l[2] = {1, 2, 3, 4, {5, 6, {7}}}; int k; k = 1; struct pair p; p.x = k; return l[1].to.x + p.x; }
g();
