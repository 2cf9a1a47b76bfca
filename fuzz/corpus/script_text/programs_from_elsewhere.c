/* y() expands to f, so a member access spelt st.y() reads st.f. */
#define y() f
#if 0 && (0/0)
int bad;
#endif
struct T { int f; } st;
struct pos { int x; int y; };
int add(int a, int b) { return a + b; }
int f2(int c, int b) { return c * b; }
int (*f1(int a, int b))(int c, int b) { if (a != b) return f2; return 0; }
int zero(void) { return 0; }
/* zf is initialised with &zero, so calling s.zf() returns 0. */
struct S { int (*zf)(); } s = { &zero };
struct pos get_pos(void) { struct pos p; p.x = 3; p.y = 4; return p; }
int strlen(char *);
typedef int lbl;
int main(void) {
    int a[4]; int b[4];
    int f2(int c, int b);
    a[0] = 1; b[0] = 2;
    free(a);
    st.f = 6;
    /* The cast call gives add(2, 3) = 5, f1(1, 2)(4, 5) gives 4 * 5 = 20, s.zf() gives 0, and
       st.y() becomes st.f, which is 6. */
    printf("%d %d %d %d\n", ((int (*)(int, int))add)(2, 3), f1(1, 2)(4, 5), s.zf(), st.y());
    /* get_pos().x is 3, strlen("abc") is 3, and a[0] + b[0] is 1 + 2 = 3. */
    printf("%d %d %d\n", get_pos().x, strlen("abc"), a[0] + b[0]);
    /* lbl is both a typedef name and a label, and labels have their own namespace. */
    goto lbl;
lbl:
    return 0;
}
