/* Points r at static int n[2], then typedefs n as an int pointer; main reads r->m. */
static int n[2];
int *r = n;
typedef int *n;
int main(void) {
    r->m;
    return 0;
}
