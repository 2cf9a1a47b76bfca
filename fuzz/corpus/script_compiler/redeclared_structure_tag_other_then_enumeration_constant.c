/* Declares r as a pointer to struct n, then makes n an enumeration constant; main declares struct
   n y. */
struct n { double m; };
struct n *r;
enum E { n };
int main(void) {
    struct n y; y.m;
    return 0;
}
