/* Typedefs n as struct T and declares r[2] with it, then declares an incomplete struct n; main
   declares struct n y. */
typedef struct T { double m; char c; } n;
n r[2];
struct n;
int main(void) {
    struct n y; y.m;
    return 0;
}
