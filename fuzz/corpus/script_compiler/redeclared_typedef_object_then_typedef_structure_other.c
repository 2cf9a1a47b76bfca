/* Typedefs n as int and sets r to 1, then typedefs n as struct T; main takes sizeof n. */
typedef int n;
n r = 1;
typedef struct T { double m; char c; } n;
int main(void) {
    sizeof n;
    return 0;
}
