/* Typedefs n as struct T and declares r[2] with it, then declares int n(int); main names n alone. */
typedef struct T { double m; char c; } n;
n r[2];
int n(int);
int main(void) {
    n;
    return 0;
}
