/* Typedefs n as struct T and declares r[2] with it, then declares int n; main reads n[1]. */
typedef struct T { double m; char c; } n;
n r[2];
int n;
int main(void) {
    n[1];
    return 0;
}
