/* Typedefs n as struct T and declares r[2] with it, then declares static int n[2]; main takes
   sizeof n. */
typedef struct T { double m; char c; } n;
n r[2];
static int n[2];
int main(void) {
    sizeof n;
    return 0;
}
