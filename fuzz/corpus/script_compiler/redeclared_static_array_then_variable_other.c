/* Points r at static int n[2], then declares double n; main calls r(1). */
static int n[2];
int *r = n;
double n;
int main(void) {
    r(1);
    return 0;
}
